import { useEffect, useState } from "react";

import type { Prefs } from "../../bridge/types";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { Painel } from "../../widgets/Painel";
import { AcoesDoTexto, EscolhaDaConsulta, useTextoDaConsulta } from "./EscolhaDaConsulta";
import type { Gravar } from "./SecaoDeConfiguracoes";
import { MODELO_PADRAO_DA_IA, textoParaGuardar } from "./settings_texts";

// The instructions sent with a transcript when the chart note is written
// from it, for the first visit or the return visit, and the model used.
export function PainelDoProntuarioPorIa({
  transcricao,
  ia,
  aoGravar,
}: {
  transcricao: Prefs["transcricao"];
  ia: Prefs["ia"];
  aoGravar: Gravar;
}) {
  const [retorno, setRetorno] = useState(false);
  const { fabrica, mostrado: mostradas } = useTextoDaConsulta(
    "instrucoes_de_fabrica_do_prontuario",
    retorno,
    transcricao.chartPrompt,
    transcricao.chartPromptReturn,
  );

  const [texto, setTexto] = useState(mostradas);
  const [modelo, setModelo] = useState(transcricao.chartModel);
  useEffect(() => {
    setTexto(mostradas);
    setModelo(transcricao.chartModel);
  }, [mostradas, retorno, transcricao.chartModel]);

  const local = ia.provider === "local";
  const modeloDasDicas = ia.model.trim() || (local ? "o do servidor local" : MODELO_PADRAO_DA_IA);
  const mudou = texto !== mostradas || modelo.trim() !== transcricao.chartModel;

  return (
    <Painel titulo="Prontuário a partir da transcrição">
      <p className="nota">
        O botão “Organizar em prontuário”, na Transcrição, manda o texto da conversa para{" "}
        {local ? "o servidor local configurado na leitura de laudo" : "o OpenRouter, com a mesma chave da leitura de laudo"}
        , junto com estas instruções. O formato da resposta (os quatro campos do prontuário) é acrescentado pelo app e
        não precisa estar aqui. No retorno, vai junto o registro da consulta anterior (o último prontuário estruturado
        guardado na pasta, ou a última evolução do prontuário do app), para a IA comparar.
      </p>
      <EscolhaDaConsulta
        nome="instrucoes-do-prontuario"
        rotulos={["Instruções da primeira consulta", "Instruções do retorno"]}
        retorno={retorno}
        aoMudar={setRetorno}
      />
      <CampoNumerico texto rotulo="Modelo" dica={`Vazio usa ${modeloDasDicas}.`} valor={modelo} aoMudar={setModelo} />
      <p className="nota">
        Nome do modelo como o OpenRouter escreve, por exemplo anthropic/claude-sonnet-4.5 ou google/gemini-2.5-pro.
        Modelo melhor redige melhor e custa mais por consulta.
      </p>
      <textarea
        className="instrucoes-ia instrucoes-do-prontuario"
        rows={16}
        value={texto}
        onChange={(e) => setTexto(e.target.value)}
      />
      <AcoesDoTexto
        guardar="Guardar instruções"
        podeGuardar={mudou}
        aoGuardar={() =>
          void aoGravar({
            transcricao: {
              ...transcricao,
              [retorno ? "chartPromptReturn" : "chartPrompt"]: textoParaGuardar(texto, fabrica),
              chartModel: modelo.trim(),
            },
          })
        }
        voltar="Voltar às de fábrica"
        podeVoltar={fabrica !== null && texto !== fabrica}
        aoVoltar={() => fabrica !== null && setTexto(fabrica)}
      />
    </Painel>
  );
}

import { useEffect, useState } from "react";

import type { Prefs, Provedor } from "../../bridge/types";
import { useComando } from "../../kit/command_hooks";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { Painel } from "../../widgets/Painel";
import { AcoesDoTexto, EscolhaDaConsulta, useTextoDaConsulta } from "./EscolhaDaConsulta";
import type { Gravar } from "./SecaoDeConfiguracoes";
import { textoParaGuardar } from "./settings_texts";
import type { ModeloConferido } from "./types";

// The template of the live structured note, for the first visit or the
// return visit, and where the language model runs during the consultation.
export function PainelDoModeloEstruturado({
  transcricao,
  ia,
  aoGravar,
}: {
  transcricao: Prefs["transcricao"];
  ia: Prefs["ia"];
  aoGravar: Gravar;
}) {
  const [retorno, setRetorno] = useState(false);
  const { fabrica, mostrado } = useTextoDaConsulta(
    "modelo_estruturado_de_fabrica",
    retorno,
    transcricao.liveTemplate,
    transcricao.liveTemplateReturn,
  );

  const [texto, setTexto] = useState(mostrado);
  useEffect(() => setTexto(mostrado), [mostrado, retorno]);

  const [provedor, setProvedor] = useState<Provedor | null>(transcricao.liveProvider);
  const [modelo, setModelo] = useState(transcricao.liveModel);
  const [endereco, setEndereco] = useState(transcricao.liveBaseUrl);
  useEffect(() => {
    setProvedor(transcricao.liveProvider);
    setModelo(transcricao.liveModel);
    setEndereco(transcricao.liveBaseUrl);
  }, [transcricao.liveProvider, transcricao.liveModel, transcricao.liveBaseUrl]);

  const conferido = useComando<ModeloConferido>("conferir_modelo_estruturado", { texto, retorno });

  const mudou =
    texto !== mostrado ||
    provedor !== transcricao.liveProvider ||
    modelo.trim() !== transcricao.liveModel ||
    endereco.trim() !== transcricao.liveBaseUrl;

  const guardar = () =>
    void aoGravar({
      transcricao: {
        ...transcricao,
        [retorno ? "liveTemplateReturn" : "liveTemplate"]: textoParaGuardar(texto, fabrica),
        liveProvider: provedor,
        liveModel: modelo.trim(),
        liveBaseUrl: endereco.trim(),
      },
    });

  const opcoes: { valor: Provedor | null; rotulo: string }[] = [
    {
      valor: null,
      rotulo: `Igual à leitura de laudo (${ia.provider === "local" ? "servidor local" : "OpenRouter"})`,
    },
    {
      valor: "local",
      rotulo: "Servidor local (LM Studio, Ollama): grátis, a conversa não sai do computador, mais lento",
    },
    { valor: "openRouter", rotulo: "OpenRouter: rápido, centavos por consulta, a conversa sai do computador" },
  ];

  return (
    <Painel titulo="Prontuário estruturado">
      <EscolhaDaConsulta
        nome="modelo-estruturado"
        rotulos={["Modelo da primeira consulta", "Modelo do retorno"]}
        retorno={retorno}
        aoMudar={setRetorno}
      />
      <p className="nota">
        Um campo por linha, na ordem em que você quer: <code>Rótulo: tipo | o que conta</code>. Tipos: texto, lista,
        sim/não, número e resumo (escrito só ao finalizar). <code>## Grupo</code> abre um grupo e <code># Nome</code> dá
        nome ao modelo.
      </p>
      <textarea
        className="instrucoes-ia modelo-estruturado"
        rows={18}
        value={texto}
        onChange={(e) => setTexto(e.target.value)}
      />
      {conferido.erro ? (
        <p className="avisos">{conferido.erro}</p>
      ) : (
        conferido.dados && (
          <p className="nota">
            “{conferido.dados.name}”, {conferido.dados.fields.length} campos.
          </p>
        )
      )}
      <h3 className="subtitulo">Onde a IA roda durante a consulta</h3>
      {opcoes.map((o) => (
        <label key={String(o.valor)} className="marcador">
          <input type="radio" name="ia-da-consulta" checked={provedor === o.valor} onChange={() => setProvedor(o.valor)} />
          {o.rotulo}
        </label>
      ))}
      <CampoNumerico
        texto
        rotulo="Modelo"
        dica={
          provedor === "local"
            ? "Nome como o servidor mostra, por exemplo google/gemma-4-12b-qat."
            : "Vazio usa o da leitura de laudo. Para a consulta, um modelo rápido e barato basta."
        }
        valor={modelo}
        aoMudar={setModelo}
      />
      {provedor === "local" && (
        <CampoNumerico
          texto
          rotulo="Endereço"
          dica="Vazio usa o da leitura de laudo. LM Studio neste computador: http://localhost:1234/v1; Ollama: http://localhost:11434/v1."
          valor={endereco}
          aoMudar={setEndereco}
        />
      )}
      <AcoesDoTexto
        guardar="Guardar"
        podeGuardar={mudou && conferido.erro === null}
        aoGuardar={guardar}
        voltar="Voltar ao modelo de fábrica"
        podeVoltar={fabrica !== null && texto !== fabrica}
        aoVoltar={() => fabrica !== null && setTexto(fabrica)}
      />
    </Painel>
  );
}

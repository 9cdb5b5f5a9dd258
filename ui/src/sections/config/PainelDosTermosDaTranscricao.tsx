import { useEffect, useState } from "react";

import type { Prefs } from "../../bridge/types";
import { useComando } from "../../kit/command_hooks";
import { Painel } from "../../widgets/Painel";
import { AcoesDoTexto } from "./EscolhaDaConsulta";
import type { Gravar } from "./SecaoDeConfiguracoes";
import { textoDoContexto, textoParaGuardar } from "./settings_texts";
import type { ContextoDaTranscricao } from "./types";

// The speech recognizer's vocabulary and the corrections applied to what it
// writes.
export function PainelDosTermosDaTranscricao({
  transcricao,
  aoGravar,
}: {
  transcricao: Prefs["transcricao"];
  aoGravar: Gravar;
}) {
  const vocabulario = useComando<[string, string]>("vocabulario_de_fabrica", {});
  const termosDeFabrica = vocabulario.dados?.[0] ?? null;
  const correcoesDeFabrica = vocabulario.dados?.[1] ?? null;
  const termosMostrados = transcricao.terms !== "" ? transcricao.terms : (termosDeFabrica ?? "");
  const correcoesMostradas = transcricao.corrections !== "" ? transcricao.corrections : (correcoesDeFabrica ?? "");

  const [termos, setTermos] = useState(termosMostrados);
  const [correcoes, setCorrecoes] = useState(correcoesMostradas);
  useEffect(() => setTermos(termosMostrados), [termosMostrados]);
  useEffect(() => setCorrecoes(correcoesMostradas), [correcoesMostradas]);

  const contexto = useComando<ContextoDaTranscricao>("contexto_da_transcricao", { termos });
  const cabe = contexto.dados ? textoDoContexto(contexto.dados.used, contexto.dados.total) : null;

  const mudou = termos !== termosMostrados || correcoes !== correcoesMostradas;
  const deFabrica =
    termosDeFabrica === null || correcoesDeFabrica === null
      ? null
      : { termos: termosDeFabrica, correcoes: correcoesDeFabrica };

  return (
    <Painel titulo="Termos da transcrição">
      <p className="nota">
        Os termos vão ao reconhecimento de fala antes de cada frase, e ele passa a preferir “DEXA” a “deixa”. Um por
        linha, os mais importantes primeiro: o contexto tem teto, e os do fim podem ficar de fora.
      </p>
      <textarea
        className="instrucoes-ia termos-da-transcricao"
        rows={10}
        value={termos}
        onChange={(e) => setTermos(e.target.value)}
      />
      {cabe && <p className={cabe.aviso ? "avisos" : "nota"}>{cabe.texto}</p>}
      <p className="nota">
        Correções, uma por linha, no formato <code>errado = certo</code>. Valem para palavra inteira, sem diferença de
        maiúscula: quando a transcrição errar sempre do mesmo jeito, acrescente aqui.
      </p>
      <textarea
        className="instrucoes-ia correcoes-da-transcricao"
        rows={8}
        value={correcoes}
        onChange={(e) => setCorrecoes(e.target.value)}
      />
      <AcoesDoTexto
        guardar="Guardar termos"
        podeGuardar={mudou}
        aoGuardar={() =>
          void aoGravar({
            transcricao: {
              ...transcricao,
              terms: textoParaGuardar(termos, termosDeFabrica),
              corrections: textoParaGuardar(correcoes, correcoesDeFabrica),
            },
          })
        }
        voltar="Voltar aos de fábrica"
        podeVoltar={deFabrica !== null && (termos !== deFabrica.termos || correcoes !== deFabrica.correcoes)}
        aoVoltar={() => {
          if (!deFabrica) return;
          setTermos(deFabrica.termos);
          setCorrecoes(deFabrica.correcoes);
        }}
      />
      <p className="nota">Vale a partir da próxima gravação.</p>
    </Painel>
  );
}

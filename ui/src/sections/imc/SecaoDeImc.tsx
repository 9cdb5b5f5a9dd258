import type { Sexo } from "../../bridge/types";
import { useDonoDosDados } from "../../kit/accepted_patient";
import { useComando } from "../../kit/command_hooks";
import { useEstadoDaChave } from "../../kit/keyed_state";
import { numeroDaPesagem, origemDaPesagem, usePesagemDoPaciente } from "../../kit/patient_weighing";
import { formatarNumero, formatarValor, lerNumero } from "../../kit/numbers";
import { ESCOLHA_O_SEXO, sexoDoCalculo } from "../../kit/patient_sex";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import { GraficoDoImc } from "./GraficoDoImc";
import { CLASSES_DE_IMC, ORIENTACOES_DE_PESO, type AvaliacaoDoImc } from "./imc";
import "./imc.css";

// `sexo` null: unknown, and the formulas that need it say so.
export type PropsDaSecaoDeImc = { sexo: Sexo | null; nome?: string };

const kg = (n: number) => formatarValor(n, "kg");

export const SEM_NUMEROS_DO_IMC = "Informe o peso e a altura.";

// Weight and height start from the patient's newest weighing, said under
// each field; with none they start empty and nothing is computed until
// both are typed. What is typed is the patient's while she is the one
// accepted (another person starts from her own weighing).
export function SecaoDeImc({ sexo, nome = "" }: PropsDaSecaoDeImc) {
  const pesagem = usePesagemDoPaciente(nome);
  const dono = useDonoDosDados(nome);
  const [pesoDigitado, setPeso] = useEstadoDaChave<string | null>(dono, null);
  const [alturaDigitada, setAltura] = useEstadoDaChave<string | null>(dono, null);
  const pesoDaPesagem = pesagem ? numeroDaPesagem(pesagem.pesoKg) : "";
  const alturaDaPesagem = pesagem ? numeroDaPesagem(pesagem.alturaCm) : "";
  const peso = pesoDigitado ?? pesoDaPesagem;
  const altura = alturaDigitada ?? alturaDaPesagem;
  const pesoKg = lerNumero(peso) ?? 0;
  const alturaCm = lerNumero(altura) ?? 0;
  const comNumeros = pesoKg > 0 && alturaCm > 0;
  const { dados: r, erro } = useComando<AvaliacaoDoImc>(
    "avaliar_imc",
    { pesoKg, alturaCm, sexo: sexoDoCalculo(sexo) },
    { pular: !comNumeros },
  );
  const classe = comNumeros && r?.category ? CLASSES_DE_IMC[r.category] : undefined;
  const origem = (digitado: string | null, texto: string) =>
    pesagem && digitado === null && texto !== "" ? origemDaPesagem(pesagem) : undefined;

  return (
    <div className="colunas">
      <Painel titulo="Medidas">
        {erro && <p className="avisos">{erro}</p>}
        <CampoNumerico
          rotulo="Peso"
          unidade="kg"
          valor={peso}
          aoMudar={setPeso}
          medida="weightKg"
          inicial={pesoDaPesagem || undefined}
          origem={origem(pesoDigitado, pesoDaPesagem)}
        />
        <CampoNumerico
          rotulo="Altura"
          unidade="cm"
          valor={altura}
          aoMudar={setAltura}
          medida="heightCm"
          inicial={alturaDaPesagem || undefined}
          origem={origem(alturaDigitada, alturaDaPesagem)}
        />
        {!comNumeros && <p className="pendente">{SEM_NUMEROS_DO_IMC}</p>}
        {comNumeros && r && r.bmi !== null && classe && (
          <>
            <LinhaDoLaudo
              rotulo="IMC"
              destaque
              medida="imc"
              valor={<span style={{ color: classe.cor }}>{formatarNumero(r.bmi, 1)} kg/m²</span>}
              nota={classe.texto}
            />
            {r.target && (
              <LinhaDoLaudo
                rotulo="Peso de referência"
                medida="peso_ideal"
                valor={kg(r.target.referenceKg)}
                nota={`Lemmens (IMC 22) · diferença de ${kg(r.target.differenceKg)} · orientação: ${
                  ORIENTACOES_DE_PESO[r.target.advice]
                }`}
              />
            )}
            {r.devineKg !== null && r.robinsonKg !== null && (
              <LinhaDoLaudo
                rotulo="Outras fórmulas"
                valor={sexo === null ? "—" : kg(r.devineKg)}
                nota={
                  sexo === null
                    ? `Devine e Robinson dependem do sexo: ${ESCOLHA_O_SEXO}`
                    : `Devine · Robinson ${kg(r.robinsonKg)}`
                }
              />
            )}
          </>
        )}
      </Painel>
      <Painel titulo="Peso e altura nas faixas de IMC" largo>
        <GraficoDoImc pesoKg={pesoKg} alturaCm={alturaCm} />
        <p className="nota">
          Cada curva marca o limite de uma faixa de IMC. A linha grossa é o peso de referência de Lemmens (IMC 22). O
          ponto é a paciente.
        </p>
      </Painel>
    </div>
  );
}
